// The page's entry: the studio renders first, then the offline cache script is registered (in a browser only).
// Being a module of web/, it also lets Vite's dev server reach the interface's sources outside its root.
import '../ui/main';
import { registerOfflineCache } from './offline-cache/register';

registerOfflineCache();
