import { Check, CircleExclamationPoint, LoaderCircle } from 'lucide';
import { renderText } from '../i18n/deferred-text';
import { Icon } from '../widgets/icon';
import type { ScreenProps } from './screen-props';

// The polite live region is always there, so that a notice put into it is announced, as a whole.
export function NoticeRegion({ state, derived }: Omit<ScreenProps, 'controller'>) {
  const { shownNotice: notice, catalog } = derived;
  return (
    <div aria-live="polite" aria-atomic="true">
      {notice && (
        <div class={notice.tone === 'error' ? 'notice error' : 'notice'}>
          {state.progress ? (
            <Icon icon={LoaderCircle} size={16} class="spin" />
          ) : (
            <Icon icon={notice.tone === 'error' ? CircleExclamationPoint : Check} size={16} />
          )}
          <p>{renderText(notice.text, catalog)}</p>
        </div>
      )}
    </div>
  );
}
