// The failed items of a pipeline job, 50 records a page, walked by cursor.
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { fetchImportErrors, type ImportErrorRecord } from './importTaskApi';
import { importStageLabel } from './importStatusTexts';

const hiddenMessage = /database (?:table )?is locked|SQLITE_BUSY|SQLITE_LOCKED/i;

/** Records worth showing: not waiting for a retry, and not a passing database-busy message. */
export const shownImportErrors = (records: readonly ImportErrorRecord[]): ImportErrorRecord[] =>
  records.filter((record) => record.state !== 'retry_wait' && !hiddenMessage.test(String(record.error_message ?? '')));

export const importErrorsKey = (jobId: number, cursor: string | number) => ['sound-library', 'imports', jobId, 'errors', String(cursor)] as const;

export function ImportErrorPager({ jobId }: { jobId: number }) {
  const [cursors, setCursors] = useState<Array<string | number>>([0]);
  const cursor = cursors[cursors.length - 1] ?? 0;
  // A failed page says so in its own words, so the page's error toast stays out of it.
  const page = useQuery({ queryKey: importErrorsKey(jobId, cursor), queryFn: () => fetchImportErrors(jobId, cursor), meta: { suppressGlobalError: true } });
  const records = page.data ? shownImportErrors(Array.isArray(page.data.records) ? page.data.records : []) : [];
  const next = page.data?.nextCursor ?? null;
  return (
    <div className="import-error-pager">
      {page.isPending && <div className="import-error-note">正在读取失败列表…</div>}
      {page.isError && <div className="import-error-note">失败列表暂时无法读取，请稍后重试。</div>}
      {page.isSuccess && records.length === 0 && <div className="import-error-note">本页没有导入失败项</div>}
      <ul>
        {records.map((record) => (
          <li key={record.id}>
            <div className="sound-import-path">{record.path}</div>
            <div className="sound-import-reason">
              {importStageLabel(record.stage)}：{record.error_message}
            </div>
          </li>
        ))}
      </ul>
      <div className="import-error-paging">
        <button type="button" disabled={cursors.length <= 1} onClick={() => setCursors((list) => list.slice(0, -1))}>
          上一页
        </button>
        <button type="button" disabled={next === null} onClick={() => next !== null && setCursors((list) => [...list, next])}>
          下一页
        </button>
      </div>
    </div>
  );
}
