// The catalogs' only plural rule, the same for English and German: one form for exactly 1, another for every
// other count, 0 included.
export function plural(count: number, one: string, other: string): string {
  return count === 1 ? one : other;
}
