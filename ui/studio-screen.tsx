import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Footer } from './layout/footer';
import { Hero } from './layout/hero';
import { ImagesPanel } from './layout/images-panel';
import { SettingsPanel } from './layout/settings-panel';
import { TopBar } from './layout/top-bar';
import { PreviewDialog } from './preview/preview-dialog';
import { WorkspacePreview } from './preview/workspace-preview';
import type { StudioController } from './studio/controller-api';

// The studio's one screen, put together from the parts in ui/layout and the previews in ui/preview. It renders the
// controller's state, renders again whenever the controller reports a change, and starts the studio (document
// language, window-wide drop guard) for as long as it is mounted.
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
  const preview = selectedItem && (
    <WorkspacePreview
      key={selectedItem.id}
      item={selectedItem}
      format={state.format}
      catalog={catalog}
      onExpand={() => controller.openPreview()}
    />
  );
  return (
    <div class="app">
      <TopBar
        language={state.language}
        catalog={catalog}
        onLanguage={(language) => controller.changeLanguage(language)}
      />
      <main class="site-width">
        <Hero catalog={catalog} />
        <div class="studio">
          <ImagesPanel {...props} preview={preview} />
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
