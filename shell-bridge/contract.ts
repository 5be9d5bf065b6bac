import { byteLimits, commands, droppedFolders, globals, headers, ipc, restartReasons } from './contract.json';

// The boundary between the page and the desktop shell, named once: the shell's build reads the same file
// (shell/CMakeLists.txt makes a C++ header of it), so neither side can drift from the other. The file also holds
// what only the shell uses: the start script's placeholder for the launch's values and the function body it runs
// for each drag step. Named imports, so a built script holds only the names it uses.

// The page-global things that the shell defines before any page script runs.
export const shellGlobals = globals;

export const ipcEndpoint = ipc.endpoint;

// Command identifiers, "service/command", which the shell matches exactly. It grants these four and refuses every
// other command.
export const shellCommands = commands;

export type ShellCommand = (typeof shellCommands)[keyof typeof shellCommands];

// Header names as the shell reads them (in lower case). `bodyLength` carries the body's length in decimal digits:
// the shell reads no body whose length it does not know beforehand.
export const headerNames = headers;

// Why the shell loaded the studio again: its web content process had crashed, or had run out of memory. Each
// reason's value is its name.
export type RestartReason = keyof typeof restartReasons;

// A dropped folder is taken one level deep. Of its entries, the files named with one of these extensions (letter
// case aside) are imported, and the shell opens only those at the drop; at most `entryLimit` entries of a folder
// are looked at, which bounds the work and the descriptors a drop of a huge folder takes.
export const folderImageExtensions: readonly string[] = droppedFolders.imageExtensions;
export const folderEntryLimit: number = droppedFolders.entryLimit;

// The studio takes files of at most `file` bytes (32 MiB), and a queue, or one run's results, of at most `batch`
// bytes (160 MiB); the shell bounds what it reads and writes by the same figures.
export const fileByteLimit: number = byteLimits.file;
export const batchByteLimit: number = byteLimits.batch;
