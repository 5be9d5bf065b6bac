// Frame times inside the page, from requestAnimationFrame's timestamps, for the preview benchmarks in Chromium and
// in the desktop shell. Both hand this function's source to the page, so it imports nothing and keeps its state on
// the window between `start` and `stop`.

export type FrameCommand = { readonly command: 'start'; readonly selector: string } | { readonly command: 'stop' };

export interface FrameSummary {
  readonly frames: number;
  readonly durationMs: number;
  // Between consecutive frames, by nearest rank.
  readonly medianMs: number;
  readonly p95Ms: number;
  readonly maxMs: number;
  // Of the intervals, those longer than 25 ms: a frame missed at 60 Hz.
  readonly slowShare: number;
  // Chromium's long animation frames (over 50 ms); null where the engine reports none of that kind.
  readonly longFrames: number | null;
  // How far each element that matched the selector moved on screen, in CSS pixels: a pan that stalled shows here.
  readonly moved: readonly number[];
}

interface Recording {
  readonly times: number[];
  frame: number;
  readonly longFrames: { readonly observer: PerformanceObserver; readonly entries: PerformanceEntry[] } | null;
  readonly from: readonly { readonly element: Element; readonly left: number; readonly top: number }[];
}

// `start` resolves once the first frame is recorded; `stop` ends the recording and sums it up.
export async function recordFrames(request: FrameCommand): Promise<FrameSummary | null> {
  const page = window as unknown as { frameRecording?: Recording };
  if (request.command === 'start') {
    const from = Array.from(document.querySelectorAll(request.selector), (element) => {
      const { left, top } = element.getBoundingClientRect();
      return { element, left, top };
    });
    let longFrames: Recording['longFrames'] = null;
    if (PerformanceObserver.supportedEntryTypes.includes('long-animation-frame')) {
      const entries: PerformanceEntry[] = [];
      const observer = new PerformanceObserver((list) => entries.push(...list.getEntries()));
      observer.observe({ type: 'long-animation-frame' });
      longFrames = { observer, entries };
    }
    const recording: Recording = { times: [], frame: 0, longFrames, from };
    page.frameRecording = recording;
    const tick = (time: number) => {
      recording.times.push(time);
      recording.frame = requestAnimationFrame(tick);
    };
    await new Promise((resolve) => {
      recording.frame = requestAnimationFrame((time) => {
        tick(time);
        resolve(null);
      });
    });
    return null;
  }
  const recording = page.frameRecording;
  if (!recording) throw new Error('no frame recording runs');
  delete page.frameRecording;
  cancelAnimationFrame(recording.frame);
  const { times, longFrames } = recording;
  longFrames?.entries.push(...longFrames.observer.takeRecords());
  longFrames?.observer.disconnect();
  const intervals = times.slice(1).map((time, index) => time - (times[index] ?? time));
  const sorted = [...intervals].sort((a, b) => a - b);
  const rank = (share: number) => sorted[Math.max(0, Math.ceil(share * sorted.length) - 1)] ?? NaN;
  return {
    frames: intervals.length,
    durationMs: (times.at(-1) ?? 0) - (times[0] ?? 0),
    medianMs: rank(0.5),
    p95Ms: rank(0.95),
    maxMs: sorted.at(-1) ?? NaN,
    slowShare: intervals.filter((interval) => interval > 25).length / intervals.length,
    longFrames: longFrames?.entries.length ?? null,
    moved: recording.from.map(({ element, left, top }) => {
      const now = element.getBoundingClientRect();
      return Math.hypot(now.left - left, now.top - top);
    }),
  };
}
