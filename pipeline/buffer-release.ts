// A photo's bytes run to 32 MiB and its pixels to 128 MB. Left to the garbage collector, such buffers pile up over a
// batch faster than it comes round, so each step gives back what it read as soon as it is done with it.

// Transferring a buffer to length 0 detaches it and frees its bytes now. An engine without `transfer` leaves them
// to its collector, as it must a shared buffer.
export function releaseBuffer(buffer: ArrayBufferLike): void {
  if (buffer instanceof ArrayBuffer && typeof buffer.transfer === 'function' && !buffer.detached) buffer.transfer(0);
}

// Hands `use` the buffer's bytes and releases the buffer once `use` is done, whether it returned or threw.
export function usingBytes<T>(buffer: ArrayBuffer, use: (bytes: Uint8Array) => T): T {
  try {
    return use(new Uint8Array(buffer));
  } finally {
    releaseBuffer(buffer);
  }
}
