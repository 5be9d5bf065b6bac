export interface Comparison {
  subjectTime: number; // median time of one call, milliseconds
  referenceTime: number;
  ratio: number; // median of the per-round ratios
}

// Times `subject` against `reference` in alternating rounds, so a machine that gets busier or quieter during the
// run shifts both alike; the ratio is the median of the rounds' ratios.
export function compareCallTimes(
  subject: () => void,
  reference: () => void,
  callsPerRound = 20000,
  rounds = 15,
): Comparison {
  const timeRound = (work: () => void) => {
    const start = performance.now();
    for (let i = 0; i < callsPerRound; i += 1) work();
    return (performance.now() - start) / callsPerRound;
  };
  timeRound(subject); // warm-up
  timeRound(reference);
  const subjectTimes: number[] = [];
  const referenceTimes: number[] = [];
  const ratios: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const s = timeRound(subject);
    const r = timeRound(reference);
    subjectTimes.push(s);
    referenceTimes.push(r);
    ratios.push(s / r);
  }
  return { subjectTime: median(subjectTimes), referenceTime: median(referenceTimes), ratio: median(ratios) };
}

// The middle value, or the mean of the two middle values of an even count; NaN for none.
export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2
    ? (sorted[Math.floor(middle)] ?? NaN)
    : ((sorted[middle - 1] ?? NaN) + (sorted[middle] ?? NaN)) / 2;
}
