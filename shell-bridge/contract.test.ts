import { afterEach, describe, expect, it, vi } from 'vitest';
import { dragStep, restartReasons } from './contract.json';

describe('the drag step function the shell runs', () => {
  afterEach(() => vi.unstubAllGlobals());

  // The shell runs it as a function body with one argument, the step as JSON text, and hands back what it returns.
  it("hands its step to the drop helper's run and returns what run yields", () => {
    const run = vi.fn(() => 'copy');
    vi.stubGlobal('__TESSMORA_DROP__', { run, read: vi.fn() });
    const shellCall = new Function(dragStep.argument, dragStep.functionBody) as (step: string) => unknown;
    expect(shellCall('{"kind":"over","x":1,"y":2}')).toBe('copy');
    expect(run).toHaveBeenCalledWith('{"kind":"over","x":1,"y":2}');
  });
});

// The shell sends a reason's value and the page's type is the reasons' names: they must be the same words.
describe('the restart reasons', () => {
  it('are each named by the value the shell sends', () => {
    expect(Object.entries(restartReasons)).toEqual([
      ['crashed', 'crashed'],
      ['memory', 'memory'],
    ]);
  });
});
