// Fetches the real test photos into build/test-photos, for the desktop tests that hand them to the studio.
import { photoPath } from '../../pipeline/webp/testing/photos';

photoPath('nature/FreshFlower.jpg');
