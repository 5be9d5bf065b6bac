import { render } from 'preact';
import { StudioScreen } from './layout/studio-screen';
import { createStudio } from './studio/dependencies';
import './style/studio.css';

const root = document.getElementById('root');
if (root) render(<StudioScreen controller={createStudio()} />, root);
