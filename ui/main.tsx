import { render } from 'preact';
import './style/base.css';

// The studio screen grows here; for now the page shows that the interface bundle runs.
function Studio() {
  return <main class="app">Tessmora</main>;
}

const root = document.getElementById('root');
if (root) render(<Studio />, root);
