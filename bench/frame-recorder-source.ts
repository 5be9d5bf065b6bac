// Prints the in-page frame recorder as script text for bench/shell_pan.py, which hands it to the shell's page
// through WebDriver; the Chromium benchmark passes the same function to playwright.
// Usage: node scripts/run-ts.mjs bench/frame-recorder-source.ts
import { recordFrames } from '../testkit/in-page/frame-recorder';

process.stdout.write(String(recordFrames));
