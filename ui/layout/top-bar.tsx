import { Languages, ShieldCheck } from 'lucide';
import type { Catalog } from '../i18n/catalog';
import { BRAND_NAME, LANGUAGE_CHOICES } from '../i18n/labels';
import { isLanguage, type Language } from '../i18n/language';
import { Icon } from '../widgets/icon';

interface TopBarProps {
  readonly language: Language;
  readonly catalog: Catalog;
  readonly onLanguage: (language: Language) => void;
}

export function TopBar({ language, catalog, onLanguage }: TopBarProps) {
  return (
    <header class="topbar">
      <div class="site-width flex items-center justify-between gap-3">
        <div class="brand flex items-center">
          <img src="./icons/icon-192.png" width={38} height={38} alt="" />
          {BRAND_NAME}
        </div>
        <div class="top-actions flex items-center">
          <span class="top-privacy flex items-center">
            <Icon icon={ShieldCheck} size={15} /> {catalog.privacyBadge}
          </span>
          <label class="language-control flex items-center">
            <Icon icon={Languages} size={15} />
            <select
              aria-label={catalog.language}
              value={language}
              onChange={(event) => {
                const chosen = event.currentTarget.value;
                if (isLanguage(chosen)) onLanguage(chosen);
              }}
            >
              {LANGUAGE_CHOICES.map((choice) => (
                <option key={choice.language} value={choice.language} lang={choice.language}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
        </div>
      </div>
    </header>
  );
}
