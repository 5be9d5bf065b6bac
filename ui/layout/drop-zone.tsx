import { Upload } from 'lucide';
import { useCallback } from 'preact/hooks';
import { QUEUE_CAPACITY } from '../studio/state';
import { Icon } from '../widgets/icon';
import type { ScreenProps } from './screen-props';

const ACCEPTED = '.jpg,.jpeg,.png,.webp,image/jpeg,image/png,image/webp';

// Takes files by drag and drop (in the desktop shell its drop bridge delivers the same events) and through the
// hidden file input that the drop button opens.
export function DropZone({ controller, state, derived }: ScreenProps) {
  const { catalog } = derived;
  const registerPicker = useCallback((input: HTMLInputElement | null) => controller.setFilePicker(input), [controller]);
  const registerButton = useCallback(
    (button: HTMLButtonElement | null) => controller.setDropButton(button),
    [controller],
  );
  return (
    <div
      class={state.dragging ? 'drop-zone dragging' : 'drop-zone'}
      onDragEnter={(event) => controller.dragEnter(event)}
      onDragOver={(event) => controller.dragOver(event)}
      onDragLeave={() => controller.dragLeave()}
      onDrop={(event) => void controller.drop(event)}
    >
      <input
        ref={registerPicker}
        type="file"
        multiple
        accept={ACCEPTED}
        hidden
        onChange={() => void controller.filesChosen()}
      />
      <button
        ref={registerButton}
        type="button"
        class="drop-button"
        disabled={state.busy !== null || state.items.length >= QUEUE_CAPACITY}
        onClick={() => controller.openFilePicker()}
      >
        <Icon icon={Upload} size={22} class="upload-icon" />
        {state.dragging ? (
          <span>{catalog.dropActive}</span>
        ) : (
          <span>
            {catalog.dropPrompt} <strong>{catalog.browse}</strong>
          </span>
        )}
      </button>
    </div>
  );
}
