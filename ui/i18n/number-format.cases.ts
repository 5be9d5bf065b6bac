// Expected formatter outputs in both languages, shared by the Node tests and the Chromium test so that both
// platforms' number rules are held to the same table.
export interface FormatterCase {
  readonly formatter: 'fileSize' | 'exactSize' | 'percent';
  readonly value: number;
  readonly en: string;
  readonly de: string;
}

const NBSP = '\u00a0';

export const FORMATTER_CASES: readonly FormatterCase[] = [
  { formatter: 'fileSize', value: 0, en: '0 B', de: '0 B' },
  { formatter: 'fileSize', value: 1023, en: '1,023 B', de: '1.023 B' },
  { formatter: 'fileSize', value: 1024, en: '1 KiB', de: '1 KiB' },
  { formatter: 'fileSize', value: 1280, en: '1.3 KiB', de: '1,3 KiB' },
  { formatter: 'fileSize', value: 1536, en: '1.5 KiB', de: '1,5 KiB' },
  { formatter: 'fileSize', value: 1_048_575, en: '1,024 KiB', de: '1.024 KiB' },
  { formatter: 'fileSize', value: 1_048_576, en: '1 MiB', de: '1 MiB' },
  { formatter: 'fileSize', value: 33_554_432, en: '32 MiB', de: '32 MiB' },
  { formatter: 'fileSize', value: 1_073_741_824, en: '1,024 MiB', de: '1.024 MiB' },
  { formatter: 'exactSize', value: 0, en: '0 bytes', de: '0 Byte' },
  { formatter: 'exactSize', value: 1, en: '1 byte', de: '1 Byte' },
  { formatter: 'exactSize', value: 2, en: '2 bytes', de: '2 Byte' },
  { formatter: 'exactSize', value: 1_234_567, en: '1,234,567 bytes', de: '1.234.567 Byte' },
  { formatter: 'percent', value: 0, en: '0%', de: `0${NBSP}%` },
  { formatter: 'percent', value: 0.0625, en: '6.3%', de: `6,3${NBSP}%` },
  { formatter: 'percent', value: 0.375, en: '37.5%', de: `37,5${NBSP}%` },
  { formatter: 'percent', value: 0.82, en: '82%', de: `82${NBSP}%` },
  { formatter: 'percent', value: 1, en: '100%', de: `100${NBSP}%` },
];
