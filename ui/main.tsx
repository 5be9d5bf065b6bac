import { render } from 'preact';
import { createStudio } from './studio/create-studio';
import { StudioScreen } from './studio-screen';
import './style/studio.css';

const root = document.getElementById('root');
if (root) render(<StudioScreen controller={createStudio()} />, root);
