import { describe, expect, it } from 'vitest';
import { ApiError, TransportError } from '../../desktopShell';
import { apiErrorFromBody } from '../../desktopShell/sidecarErrorEnvelope';
import { shownToolErrorCode } from './toolErrorCode';
import { assessmentBadge, assessmentReasonText, toolErrorText, toolJobActionLabel, toolJobStateLabel } from './toolsTexts';

describe('the error code an item shows', () => {
  const job = { errorCode: 'download_failed' };
  it.each([
    ['a {"detail":{"code"}} body before anything else', apiErrorFromBody(409, { detail: { code: 'job_in_progress', message: 'busy' } }), job, 'job_in_progress'],
    ['the envelope code before the job code', apiErrorFromBody(409, { error: { code: 'storage_in_use', message: 'x' } }), job, 'storage_in_use'],
    ['a "detail" text gives the http code', apiErrorFromBody(503, { detail: 'down' }), job, 'http_503'],
    ['a detail object without a code gives the http code', apiErrorFromBody(500, { detail: { reason: 1 } }), job, 'http_500'],
    ['a request that never got an answer falls to the job', new TransportError('POST', '/tools/jobs/x/pause', 'r', 1, new Error('down')), job, 'download_failed'],
    ['a plain error falls to the job', new Error('Unavailable action'), job, 'download_failed'],
    ['no error gives the job code', null, job, 'download_failed'],
    ['nothing gives none', null, undefined, undefined],
  ])('%s', (_case, error, withJob, expected) => {
    expect(shownToolErrorCode(error, withJob)).toBe(expected);
  });

  it('reads the nested code only from an object detail', () => {
    expect(shownToolErrorCode(new ApiError({ message: 'm', status: 409, code: 'http_409', detail: { detail: { code: 7 } } }), undefined)).toBe('http_409');
  });
});

describe('error texts', () => {
  it.each([
    ['insufficient_disk', 'Free some disk space, then retry.', '磁盘空间不足，请释放空间后重试。'],
    ['integrity_failed', 'File verification failed. Retry the download or repair.', '文件校验失败，请重试下载或修复。'],
    ['unsafe_path', 'An unsafe resource path was detected. The operation stopped.', '资源路径异常，操作已停止。'],
    ['job_in_progress', 'Finish or cancel the current task for this version first.', '此版本已有任务，请先完成或取消该任务。'],
    ['publication_interrupted', 'Installation was interrupted. Restart the app to recover. Downloaded files are retained.', '安装登记被中断，请重启应用以恢复。已下载的文件会保留。'],
    ['incompatible_package', 'This resource does not support this system or architecture.', '此资源不支持当前系统或处理器架构。'],
    ['http_409', 'The operation did not complete. Refresh the status and try again.', '操作未完成，请刷新状态后重试。'],
    ['toString', 'The operation did not complete. Refresh the status and try again.', '操作未完成，请刷新状态后重试。'],
    [undefined, 'The operation did not complete. Refresh the status and try again.', '操作未完成，请刷新状态后重试。'],
  ])('%s', (code, en, zh) => {
    expect([toolErrorText(code, 'en'), toolErrorText(code, 'zh')]).toEqual([en, zh]);
  });
});

describe('assessment, state and action texts', () => {
  it.each([
    ['recommended', 'Recommended', '适合本机'],
    ['compatible_slow', 'Works, slower', '可用，速度较慢'],
    ['insufficient', 'Requirements not met', '条件不足'],
    ['unknown', null, null],
    ['other', null, null],
  ])('badge of %s', (status, en, zh) => {
    expect([assessmentBadge(status, 'en'), assessmentBadge(status, 'zh')]).toEqual([en, zh]);
  });

  it.each([
    ['cpu_available', 'CPU execution is available; processing may take longer.', '可使用 CPU 运行，处理时间可能较长。'],
    ['runtime_missing', 'This app does not include the required video runtime.', '当前应用尚未包含所需的视频运行组件。'],
    ['mystery', 'Compatibility is not confirmed.', '适配信息尚未确认。'],
  ])('reason %s', (code, en, zh) => {
    expect([assessmentReasonText(code, 'en'), assessmentReasonText(code, 'zh')]).toEqual([en, zh]);
  });

  it('labels completed jobs as verified and names the job actions', () => {
    expect([toolJobStateLabel('completed', 'en'), toolJobStateLabel('completed', 'zh'), toolJobStateLabel('failed', 'zh')]).toEqual(['Verified', '校验完成', '任务失败']);
    expect(['pause', 'resume', 'cancel', 'retry'].map((action) => toolJobActionLabel(action, 'en'))).toEqual(['Pause', 'Resume', 'Cancel task', 'Retry task']);
  });
});
