// libwebp's option record as the encoder module takes it: every field of `WebPConfig` that the program sets,
// by libwebp's own names. The module always encodes with thread level 0 and the full quality range 0..100.
export interface WebpEncoderOptions {
  quality: number;
  target_size: number;
  target_PSNR: number;
  method: number;
  sns_strength: number;
  filter_strength: number;
  filter_sharpness: number;
  filter_type: number;
  partitions: number;
  segments: number;
  pass: number;
  show_compressed: number;
  preprocessing: number;
  autofilter: number;
  partition_limit: number;
  alpha_compression: number;
  alpha_filtering: number;
  alpha_quality: number;
  lossless: number;
  exact: number;
  image_hint: number;
  emulate_jpeg_size: number;
  low_memory: number;
  near_lossless: number;
  use_delta_palette: number;
  use_sharp_yuv: number;
}

// `WebPImageHint`.
export const WEBP_HINT_DEFAULT = 0;

// The program's encoder settings; they equal libwebp's own defaults, so `cwebp -q Q -m 4` encodes alike.
export const WEBP_DEFAULT_OPTIONS: Readonly<WebpEncoderOptions> = {
  quality: 75,
  target_size: 0,
  target_PSNR: 0,
  method: 4,
  sns_strength: 50,
  filter_strength: 60,
  filter_sharpness: 0,
  filter_type: 1,
  partitions: 0,
  segments: 4,
  pass: 1,
  show_compressed: 0,
  preprocessing: 0,
  autofilter: 0,
  partition_limit: 0,
  alpha_compression: 1,
  alpha_filtering: 1,
  alpha_quality: 100,
  lossless: 0,
  exact: 0,
  image_hint: WEBP_HINT_DEFAULT,
  emulate_jpeg_size: 0,
  low_memory: 0,
  near_lossless: 100,
  use_delta_palette: 0,
  use_sharp_yuv: 0,
};

// Only the quality ever differs from the defaults.
export function webpOptions(quality: number): WebpEncoderOptions {
  return { ...WEBP_DEFAULT_OPTIONS, quality };
}
