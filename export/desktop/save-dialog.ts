import { shellCommands } from '../../shell-bridge/contract';
import { invokeShell } from '../../shell-bridge/page-bridge';

export interface SaveDialogOptions {
  defaultPath: string;
  filters: { name: string; extensions: string[] }[];
  title?: string;
  canCreateDirectories?: boolean;
}

// Asks the desktop shell for a save dialog; resolves with the chosen path, or null when the user cancelled. The
// shell lets the page write that path for the rest of the run.
export async function save(options: SaveDialogOptions): Promise<string | null> {
  const path = await invokeShell(shellCommands.save, { options });
  if (path === null || typeof path === 'string') return path;
  // Anything else is a fault, not a cancelled dialog.
  throw new Error('the save dialog replied neither a path nor null');
}
