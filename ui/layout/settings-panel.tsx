import { Archive, ArrowDownToLine, CircleStop, Image, LoaderCircle, ScanLine, SlidersHorizontal, Zap } from 'lucide';
import { useCallback } from 'preact/hooks';
import { FORMAT_CHOICES, FORMAT_LABELS, ZIP_LABEL } from '../i18n/labels';
import { MAX_EDGE, MAX_QUALITY, MIN_EDGE, MIN_QUALITY } from '../studio/state';
import { Icon } from '../widgets/icon';
import { PanelTitle } from './panel-title';
import type { ScreenProps } from './screen-props';

export function SettingsPanel(props: ScreenProps) {
  const { derived } = props;
  return (
    <section class="panel settings-panel" aria-label={derived.catalog.settings}>
      <div class="panel-heading">
        <PanelTitle icon={SlidersHorizontal} size={19} title={derived.catalog.settings} />
      </div>
      <FormatField {...props} />
      <QualityField {...props} />
      <ResizeField {...props} />
      {props.state.format === 'jpeg' && (
        <p class="format-note">
          <Icon icon={Image} size={15} /> {derived.catalog.jpegHelp}
        </p>
      )}
      <Actions {...props} />
    </section>
  );
}

function FormatField({ controller, state, derived: { catalog } }: ScreenProps) {
  return (
    <fieldset class="format-field" disabled={state.busy !== null}>
      <legend>{catalog.format}</legend>
      <div class="format-list">
        {FORMAT_CHOICES.map(({ format, hint }) => (
          <label key={format} class="format-option">
            <input
              class="sr-only"
              type="radio"
              name="format"
              value={format}
              checked={state.format === format}
              onChange={() => controller.changeSetting({ format })}
            />
            <span class="format-card">
              <strong>{FORMAT_LABELS[format]}</strong>
              <small>{catalog[hint]}</small>
            </span>
          </label>
        ))}
      </div>
    </fieldset>
  );
}

function QualityField({ controller, state, derived: { catalog } }: ScreenProps) {
  const lossless = state.format === 'png';
  return (
    <div class="quality-field">
      <div class="flex items-center justify-between gap-3">
        <label for="quality">{catalog.quality}</label>
        <span class="value">{lossless ? catalog.lossless : catalog.percent(state.quality / 100)}</span>
      </div>
      <input
        id="quality"
        class="quality-range"
        type="range"
        min={MIN_QUALITY}
        max={MAX_QUALITY}
        step={1}
        value={state.quality}
        disabled={state.busy !== null || lossless}
        aria-describedby="quality-help"
        onInput={(event) => controller.changeSetting({ quality: Number(event.currentTarget.value) })}
      />
      <div class="range-labels" id="quality-help">
        {lossless ? (
          <span>{catalog.pngHelp}</span>
        ) : (
          <>
            <span>{catalog.smallerFile}</span>
            <span>{catalog.higherQuality}</span>
          </>
        )}
      </div>
    </div>
  );
}

function ResizeField({ controller, state, derived: { catalog, edgeInvalid } }: ScreenProps) {
  const busy = state.busy !== null;
  return (
    <div class="resize-field">
      <label class="resize-label">
        <span class="flex items-center gap-2">
          <Icon icon={ScanLine} size={17} /> {catalog.resize}
        </span>
        <input
          type="checkbox"
          class="switch sr-only"
          checked={state.resize}
          disabled={busy}
          onChange={(event) => controller.changeSetting({ resize: event.currentTarget.checked })}
        />
        <span class="switch-ui" aria-hidden="true" />
      </label>
      {state.resize ? (
        <div class="edge-field">
          <label for="edge">{catalog.maxEdge}</label>
          <input
            id="edge"
            type="number"
            min={MIN_EDGE}
            max={MAX_EDGE}
            step={1}
            value={state.maxEdgeText}
            disabled={busy}
            aria-invalid={edgeInvalid}
            aria-describedby="edge-help"
            onInput={(event) => controller.changeSetting({ maxEdgeText: event.currentTarget.value })}
          />
          <p id="edge-help" class={edgeInvalid ? 'row-error' : undefined}>
            {edgeInvalid ? catalog.invalidEdge : catalog.edgeHelp}
          </p>
        </div>
      ) : (
        <p class="resize-help">{catalog.resizeHelp}</p>
      )}
    </div>
  );
}

function Actions({ controller, state, derived }: ScreenProps) {
  const { catalog, selectedItem, results } = derived;
  const busy = state.busy !== null;
  const converting = state.busy === 'convert';
  const selectedResult = selectedItem?.result;
  const registerConvert = useCallback(
    (button: HTMLButtonElement | null) => controller.setConvertButton(button),
    [controller],
  );
  return (
    <div class="actions">
      <div class="convert-row">
        <button
          ref={registerConvert}
          type="button"
          class="primary convert-button"
          disabled={state.items.length === 0 || busy || derived.edgeInvalid}
          onClick={() => void controller.convertAll()}
        >
          {/* Shows how far the run has come, and goes with it; the text and the live region say it in words. */}
          {converting && (
            <span class="convert-fill" aria-hidden="true" style={{ transform: `scaleX(${derived.runFill})` }} />
          )}
          {converting ? <Icon icon={LoaderCircle} size={17} class="spin" /> : <Icon icon={Zap} size={17} />}
          {converting ? catalog.converting : catalog.convert(state.items.length)}
        </button>
        {converting && (
          <button
            type="button"
            class="secondary stop-button"
            disabled={state.stopRequested}
            onClick={() => controller.stopConversion()}
          >
            <Icon icon={CircleStop} size={17} /> {catalog.stop}
          </button>
        )}
      </div>
      <button
        type="button"
        class="secondary"
        disabled={busy || !selectedResult}
        onClick={() => selectedResult && void controller.saveResult(selectedResult)}
      >
        <Icon icon={ArrowDownToLine} size={17} /> {catalog.download(FORMAT_LABELS[state.format])}
      </button>
      {results.length > 1 && (
        <button type="button" class="secondary" disabled={busy} onClick={() => void controller.saveAll()}>
          <Icon icon={Archive} size={17} /> {catalog.download(ZIP_LABEL)}
        </button>
      )}
    </div>
  );
}
