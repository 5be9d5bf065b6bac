import { render } from 'preact';
import { chooseStartLanguage } from './i18n/language-preference';
import { StudioScreen } from './layout/studio-screen';
import { createStudioController } from './studio/controller';
import './style/studio.css';

const root = document.getElementById('root');
if (root) render(<StudioScreen controller={createStudioController(chooseStartLanguage())} />, root);
