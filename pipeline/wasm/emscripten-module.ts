import type { CompiledBuild, ModuleBuild } from './module-build';

// What the loader script of an Emscripten module takes.
export interface EmscriptenArguments {
  // Maps the base name the loader asks for (`<name>.wasm` or `<name>_simd.wasm`) to its URL.
  locateFile?: (baseName: string) => string;
  // The module's bytes, for hosts that cannot fetch (Node).
  wasmBinary?: Uint8Array;
  // Instantiates a module compiled elsewhere with the loader's imports; answers through `receiveInstance` and
  // returns an empty object, the loader's sign that the answer comes later.
  instantiateWasm?: (
    imports: WebAssembly.Imports,
    receiveInstance: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ) => object;
}

// The default export of each loader script: the module's entries once instantiated.
export type EmscriptenFactory<Entries> = (args: EmscriptenArguments) => Promise<Entries>;

// One module's files in both builds, as the build's asset URLs. The loaders and module files stay separate,
// content-tagged assets: a loader is imported by URL at run time and fetches its module through `locateFile`.
export interface ModuleFiles {
  loaders: Record<ModuleBuild, string>;
  modules: Record<ModuleBuild, string>;
}

// Fetches and compiles one build's module, compiling as its bytes stream in.
export async function compileModule(files: ModuleFiles, build: ModuleBuild): Promise<WebAssembly.Module> {
  const response = await fetch(files.modules[build]);
  if (!response.ok) throw new Error(`the ${build} module could not be fetched`);
  return WebAssembly.compileStreaming(response);
}

// Instantiates one build in the calling context (a worker, or a page in tests): from `compiled` when the caller has
// its module already, otherwise from the module file, fetched and compiled here.
export async function loadModule<Entries>(
  files: ModuleFiles,
  build: ModuleBuild,
  compiled?: CompiledBuild,
): Promise<Entries> {
  const loader = (await import(/* @vite-ignore */ files.loaders[compiled?.build ?? build])) as {
    default: EmscriptenFactory<Entries>;
  };
  // The loader asks by base name; only the SIMD build's name contains "simd".
  if (!compiled)
    return await loader.default({
      locateFile: (baseName) => files.modules[baseName.includes('simd') ? 'simd' : 'plain'],
    });
  // The loader waits for `receiveInstance` alone, so a failed instantiation ends the wait here.
  let instantiationFailed: (reason: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (instantiationFailed = reject));
  const loaded = loader.default({
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(compiled.module, imports).then(
        (instance) => receiveInstance(instance, compiled.module),
        instantiationFailed,
      );
      return {};
    },
  });
  return await Promise.race([loaded, failure]);
}

// The page compiles each module once and hands it to every worker it starts. A failure gives nothing (the worker
// then loads the module itself, and fails as a worker that cannot load it), and the next `compile` tries again.
export interface PageModule {
  // The compiled build, once there is one.
  readonly compiled: CompiledBuild | undefined;
  compile(): Promise<CompiledBuild | undefined>;
}

export function compiledOncePerPage(files: ModuleFiles, build: () => ModuleBuild): PageModule {
  let compiled: CompiledBuild | undefined;
  let compiling: Promise<CompiledBuild | undefined> | undefined;
  const compile = async () => {
    const chosen = build();
    try {
      compiled = { build: chosen, module: await compileModule(files, chosen) };
      return compiled;
    } catch {
      return undefined;
    } finally {
      compiling = undefined;
    }
  };
  return {
    get compiled() {
      return compiled;
    },
    compile: () => (compiled ? Promise.resolve(compiled) : (compiling ??= compile())),
  };
}
