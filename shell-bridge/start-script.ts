import { installIpcBridge, type LaunchValues } from './ipc-bridge';

// The script that the shell places into the main frame of its pages at document start. The shell replaces this
// identifier in the built script with the launch's values, as JSON, so the key exists nowhere else.
declare const TESSMORA_LAUNCH_VALUES: LaunchValues;

installIpcBridge(globalThis, TESSMORA_LAUNCH_VALUES);
