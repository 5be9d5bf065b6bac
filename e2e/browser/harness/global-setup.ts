import type { TestProject } from 'vitest/node';
import { startHarnessServer, type HarnessServer } from '../../../testkit/browser/server';

declare module 'vitest' {
  export interface ProvidedContext {
    harnessOrigin: string;
  }
}

// One dev server for the whole browser run serves the interface sources, so pages import the real modules.
let server: HarnessServer | undefined;

export async function setup(project: TestProject): Promise<void> {
  server = await startHarnessServer();
  project.provide('harnessOrigin', server.origin);
}

export async function teardown(): Promise<void> {
  await server?.close();
}
