import { render } from 'preact';
import type { Host } from '../shell-bridge/host';
import { createStudio } from './studio/create-studio';
import { StudioScreen } from './studio-screen';
import './style/studio.css';

// Renders the studio for the page's host into the page's root element.
export function mountStudio(host: Host): void {
  const root = document.getElementById('root');
  if (root) render(<StudioScreen controller={createStudio(host)} />, root);
}
