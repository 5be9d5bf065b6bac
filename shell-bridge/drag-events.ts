import { installDropHelper } from './drop-helper';

// The script that the shell places into the main frame of its pages at document start, beside the start script.
installDropHelper(globalThis);
