import type { Language } from './language';
import type { NumberFormatters } from './catalog';

const KIB = 1024;
const MIB = 1024 * 1024;

// Builds the size and percent formatters from the locale's CLDR number rules as the platform provides them.
// halfExpand rounds half away from zero; maximumFractionDigits drops trailing zeros (1.0 shows as 1).
export function numberFormatters(locale: Language, byteWord: (bytes: number) => string): NumberFormatters {
  const whole = new Intl.NumberFormat(locale, { maximumFractionDigits: 0, roundingMode: 'halfExpand' });
  const oneDecimal = new Intl.NumberFormat(locale, { maximumFractionDigits: 1, roundingMode: 'halfExpand' });
  const percent = new Intl.NumberFormat(locale, {
    style: 'percent',
    maximumFractionDigits: 1,
    roundingMode: 'halfExpand',
  });
  return {
    // A value that rounds up to the next unit stays in the smaller one (1,048,575 bytes give 1,024 KiB).
    fileSize: (bytes) => {
      if (bytes < KIB) return `${whole.format(bytes)} B`;
      if (bytes < MIB) return `${oneDecimal.format(bytes / KIB)} KiB`;
      return `${oneDecimal.format(bytes / MIB)} MiB`;
    },
    exactSize: (bytes) => `${whole.format(bytes)} ${byteWord(bytes)}`,
    percent: (fraction) => percent.format(fraction),
  };
}
