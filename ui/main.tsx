import { render } from 'preact';
import { isDesktopShell } from '../export/desktop-services';
import './style/base.css';

// Read once, as the interface starts: the shell sets the flag before any page script runs.
const platform = isDesktopShell() ? 'desktop' : 'browser';

// The studio screen grows here; for now the page shows that the interface bundle runs and where.
function Studio() {
  return (
    <main class="app" data-platform={platform}>
      Tessmora
    </main>
  );
}

const root = document.getElementById('root');
if (root) render(<Studio />, root);
