// The sidecar calls of the import controller, in one object so that tests can stand in for them.
import { controlEmbeddingBackfill, controlScanJob, fetchEmbeddingBackfillStatus, fetchScanJob, openScanSocket, startScan } from '../soundLibraryApi';

export interface SoundImportApi {
  startScan: typeof startScan;
  fetchScanJob: typeof fetchScanJob;
  controlScanJob: typeof controlScanJob;
  fetchEmbeddingBackfillStatus: typeof fetchEmbeddingBackfillStatus;
  controlEmbeddingBackfill: typeof controlEmbeddingBackfill;
  openScanSocket: typeof openScanSocket;
}

export const sidecarImportApi: SoundImportApi = {
  startScan,
  fetchScanJob,
  controlScanJob,
  fetchEmbeddingBackfillStatus,
  controlEmbeddingBackfill,
  openScanSocket,
};
