// The real WebP worker, with a probe: after each reply it posts whether the reply's buffer left the worker (a
// transferred buffer is detached on the sending side, a copied one is not). The probe is imported first, so it
// wraps postMessage before the worker's own module runs.
import './reply-probe';
import '../../pipeline/webp/webp.worker';
