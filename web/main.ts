// The page's entry: where it runs is decided here, once; the studio renders first, then the offline cache script is
// registered where the host keeps an offline copy (a browser). Being a module of web/, it also lets Vite's dev
// server reach the interface's sources outside its root.
import { pageHost } from '../shell-bridge/host';
import { mountStudio } from '../ui/main';
import { registerOfflineCache } from './offline-cache/register';

const host = pageHost();
mountStudio(host);
registerOfflineCache(host);
