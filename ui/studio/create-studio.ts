import { chooseStartLanguage } from '../i18n/language-preference';
import { Studio } from './controller';
import { browserStudioDependencies } from './dependencies';

// The studio as the page runs it: the real dependencies, in the language chosen at start.
export function createStudio(): Studio {
  return new Studio(browserStudioDependencies(), chooseStartLanguage());
}
