import type { Catalog } from '../i18n/catalog';

export function Hero({ catalog }: { readonly catalog: Catalog }) {
  return (
    <section class="hero" aria-labelledby="title">
      <div class="hero-copy">
        <h1 id="title">
          {catalog.titleStart} <span>{catalog.titleEnd}</span>
        </h1>
        <p>{catalog.subtitle}</p>
      </div>
      <HeroArt />
    </section>
  );
}

// Three stacked picture cards, the front one showing a sun over two hills.
function HeroArt() {
  return (
    <svg class="hero-art" width={188} height={98} viewBox="0 0 188 98" aria-hidden="true" focusable="false">
      <g transform="rotate(-6 105 49)">
        <rect x={64} y={13} width={109} height={67} rx={8} fill="none" stroke="#1a4d66" stroke-width={1} />
        <rect x={48} y={8} width={109} height={67} rx={8} fill="#081925" stroke="#286b88" stroke-width={1} />
        <rect x={24} y={25} width={113} height={67} rx={8} fill="#0b2030" stroke="#4195b6" stroke-width={1.4} />
        <circle cx={112} cy={45} r={8} fill="none" stroke="#4195b6" stroke-width={1.4} />
        <path
          d="m25 78 32-27a5 5 0 0 1 6 0l23 20 9-8a5 5 0 0 1 6 0l30 25"
          fill="none"
          stroke="#4195b6"
          stroke-width={1.4}
        />
      </g>
    </svg>
  );
}
