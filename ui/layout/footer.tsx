import { LockKeyhole } from 'lucide';
import type { Catalog } from '../i18n/catalog';
import { Icon } from '../widgets/icon';
import crestmarkUrl from './crestmark.svg';

export function Footer({ catalog }: { readonly catalog: Catalog }) {
  return (
    <footer class="footer">
      <div class="site-width footer-inner">
        <p class="privacy-note flex items-center">
          <Icon icon={LockKeyhole} size={15} /> {catalog.privacyFooter}
        </p>
        <div class="ozric-brand">
          <img src={crestmarkUrl} width={28} height={28} alt="" />
          <span>
            made by <strong>Crest</strong>mark
          </span>
        </div>
      </div>
    </footer>
  );
}
