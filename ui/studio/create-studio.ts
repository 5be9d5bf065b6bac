import type { Host } from '../../shell-bridge/host';
import { chooseStartLanguage } from '../i18n/language-preference';
import { Studio } from './controller';
import { studioDependencies } from './dependencies';

// The studio as the page runs it: the real dependencies for the page's host, in the language chosen at start.
export function createStudio(host: Host): Studio {
  return new Studio(studioDependencies(host), chooseStartLanguage());
}
