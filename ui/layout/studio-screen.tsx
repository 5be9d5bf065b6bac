import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { PreviewDialog } from '../preview/preview-dialog';
import type { StudioController } from '../studio/controller-api';
import { Footer } from './footer';
import { Hero } from './hero';
import { ImagesPanel } from './images-panel';
import { SettingsPanel } from './settings-panel';
import { TopBar } from './top-bar';

// The studio's one screen. It renders the controller's state, renders again whenever the controller reports a
// change, and starts the studio (document language, window-wide drop guard) for as long as it is mounted.
export function StudioScreen({ controller }: { readonly controller: StudioController }) {
  const [, setVersion] = useState(0);
  const { state, derived } = controller;
  const rendered = useRef(state);
  rendered.current = state;
  useLayoutEffect(() => {
    const rerender = () => setVersion((version) => version + 1);
    const unsubscribe = controller.subscribe(rerender);
    // A change between this render and the subscription would otherwise go unseen.
    if (controller.state !== rendered.current) rerender();
    return unsubscribe;
  }, [controller]);
  // After every drawing, once the elements show the state just drawn.
  useLayoutEffect(() => controller.screenDrawn());
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  const props = { controller, state, derived };
  const { catalog, selectedItem } = derived;
  return (
    <div class="app">
      <TopBar language={state.language} catalog={catalog} onLanguage={(language) => controller.changeLanguage(language)} />
      <main class="site-width">
        <Hero catalog={catalog} />
        <div class="studio">
          <ImagesPanel {...props} />
          <SettingsPanel {...props} />
        </div>
      </main>
      <Footer catalog={catalog} />
      {state.previewOpen && selectedItem && (
        <PreviewDialog item={selectedItem} catalog={catalog} onClose={() => controller.closePreview()} />
      )}
    </div>
  );
}
