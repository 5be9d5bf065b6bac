import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { cachedFiles, type BuiltFile } from './cached-files.ts';
import { offlineCacheScript } from './script-name.ts';

const scriptSource = fileURLToPath(new URL('./sw.ts', import.meta.url));
const TAG_PLACEHOLDER = '__OFFLINE_BUILD_TAG__';
const FILES_PLACEHOLDER = '__OFFLINE_CACHED_FILES__';

type Bundle = Parameters<NonNullable<Extract<Plugin['generateBundle'], (...args: never[]) => unknown>>>[1];

function contentOf(output: Bundle[string]): string | Uint8Array {
  return output.type === 'chunk' ? output.code : output.source;
}

// Sixteen hex digits of a SHA-256 over every listed file (name and bytes) and the script's own code, so a
// change anywhere gives a new cache and nothing else does.
function buildTag(bundle: Bundle, files: readonly string[], scriptCode: string): string {
  const hash = createHash('sha256');
  for (const fileName of files) {
    const output = bundle[fileName];
    if (!output) throw new Error(`the offline cache list names ${fileName}, which the build did not make`);
    const content = contentOf(output);
    hash.update(`${fileName}\0${content.length}\0`).update(content);
  }
  hash.update(scriptCode);
  return hash.digest('hex').slice(0, 16);
}

function replaceOnce(code: string, placeholder: string, value: string): string {
  const parts = code.split(placeholder);
  if (parts.length !== 2) {
    throw new Error(`${offlineCacheScript} should hold ${placeholder} once, not ${parts.length - 1} times`);
  }
  return parts.join(value);
}

// Builds the offline cache script beside the page, then fills in its file list and build tag from what the
// build really wrote: every other file of the output.
export function offlineCacheScriptPlugin(): Plugin {
  return {
    name: 'tessmora:offline-cache-script',
    apply: 'build',
    enforce: 'post',
    buildStart() {
      this.emitFile({ type: 'chunk', id: scriptSource, fileName: offlineCacheScript });
    },
    generateBundle: {
      // After the page document and every other file are in the bundle.
      order: 'post',
      handler(_, bundle) {
        const script = bundle[offlineCacheScript];
        if (script?.type !== 'chunk') throw new Error(`the build has no ${offlineCacheScript}`);
        // A classic script: the browser registers it without the module option.
        if (script.imports.length > 0 || script.dynamicImports.length > 0) {
          throw new Error(`${offlineCacheScript} must be one self-contained script, but it imports other chunks`);
        }
        const built: BuiltFile[] = Object.values(bundle).map((output) => ({
          fileName: output.fileName,
          role: output.type === 'chunk' ? (output.isEntry ? 'entry' : 'chunk') : 'file',
        }));
        const files = cachedFiles(built, offlineCacheScript);
        const tag = buildTag(bundle, files, script.code);
        const tagged = replaceOnce(script.code, TAG_PLACEHOLDER, JSON.stringify(tag));
        script.code = replaceOnce(tagged, FILES_PLACEHOLDER, JSON.stringify(files));
      },
    },
  };
}
