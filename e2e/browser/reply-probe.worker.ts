// The real WebP worker, with a probe: after each reply it posts whether the reply's buffer left the worker (a
// transferred buffer is detached on the sending side, a copied one is not) and whether the request's pixel buffer
// was released. The probe is imported first, so it wraps postMessage and listens before the worker's own module.
import './reply-probe';
import '../../pipeline/webp/webp.worker';
