import type { StudioController } from '../studio/controller-api';
import type { DerivedState, StudioState } from '../studio/state';

// What every part of the screen renders from: the studio's state and derived values as of this render, and the
// controller whose operations its controls call.
export interface ScreenProps {
  readonly controller: StudioController;
  readonly state: StudioState;
  readonly derived: DerivedState;
}
