// The tools module's texts in both languages: error codes, assessment reasons and badges, job
// states and actions, and the panel's own texts.
import type { Lang } from '../../desktopShell';

export type Bilingual = Readonly<Record<Lang, string>>;
type Table = Readonly<Record<string, Bilingual>>;

/** The table's own entry for a key (never one inherited from Object). */
const entry = (table: Table, key: string): Bilingual | undefined => (Object.hasOwn(table, key) ? table[key] : undefined);

export const toolErrorTexts: Table = {
  insufficient_disk: { en: 'Free some disk space, then retry.', zh: '磁盘空间不足，请释放空间后重试。' },
  integrity_failed: { en: 'File verification failed. Retry the download or repair.', zh: '文件校验失败，请重试下载或修复。' },
  download_failed: { en: 'Download interrupted. Check your connection and retry.', zh: '下载中断，请检查网络后重试。' },
  invalid_range: { en: 'The source could not safely resume this download. Retry.', zh: '下载来源无法安全续传，请重试。' },
  resource_in_use: { en: 'This model is in use. Wait for the task to finish.', zh: '模型正在使用，请等待任务结束。' },
  storage_in_use: { en: 'Another app instance is managing these resources.', zh: '另一个应用实例正在管理这些资源。' },
  job_in_progress: { en: 'Finish or cancel the current task for this version first.', zh: '此版本已有任务，请先完成或取消该任务。' },
  source_unavailable: { en: 'Downloads for this resource are not available yet.', zh: '此资源的下载来源尚未开放。' },
  package_revoked: { en: 'This version was withdrawn. Use a supported version.', zh: '此版本已撤回，请使用其他受支持版本。' },
  untrusted_source: { en: 'The download source could not be verified.', zh: '下载来源未通过验证。' },
  unsafe_path: { en: 'An unsafe resource path was detected. The operation stopped.', zh: '资源路径异常，操作已停止。' },
  storage_error: { en: 'Unable to write resources. Check permissions and disk space.', zh: '无法写入资源目录，请检查权限与磁盘空间。' },
  publication_interrupted: {
    en: 'Installation was interrupted. Restart the app to recover. Downloaded files are retained.',
    zh: '安装登记被中断，请重启应用以恢复。已下载的文件会保留。',
  },
  catalog_cache_invalid: {
    en: 'Catalog cache verification failed. Refresh the catalog and retry.',
    zh: '资源目录缓存校验失败，请刷新目录后重试。',
  },
  incompatible_package: { en: 'This resource does not support this system or architecture.', zh: '此资源不支持当前系统或处理器架构。' },
};

export const genericToolErrorText: Bilingual = {
  en: 'The operation did not complete. Refresh the status and try again.',
  zh: '操作未完成，请刷新状态后重试。',
};

/** The text of an error code; codes the table lacks (also "http_" codes) get the generic text. */
export function toolErrorText(code: string | null | undefined, lang: Lang): string {
  return ((code ? entry(toolErrorTexts, code) : undefined) ?? genericToolErrorText)[lang];
}

export const assessmentReasonTexts: Table = {
  unsupported_platform: { en: 'This model is not supported on this operating system.', zh: '当前系统尚不支持此模型。' },
  unsupported_architecture: { en: 'This processor architecture is not supported.', zh: '当前处理器架构尚不支持。' },
  insufficient_disk: { en: 'Not enough free disk space.', zh: '可用磁盘空间不足。' },
  runtime_missing: { en: 'This app does not include the required video runtime.', zh: '当前应用尚未包含所需的视频运行组件。' },
  insufficient_memory: { en: 'Memory is below the validated minimum.', zh: '内存未达到已验证的最低要求。' },
  runtime_unverified: { en: 'Video runtime compatibility has not been verified.', zh: '视频运行组件尚未完成适配检查。' },
  hardware_unknown: { en: 'Some hardware information is unavailable.', zh: '部分硬件信息暂时无法获取。' },
  profile_unvalidated: { en: 'Hardware recommendations for this model await validation.', zh: '此型号的硬件推荐条件仍待实测确认。' },
  backend_unverified: { en: 'The acceleration backend has not been verified.', zh: '加速后端尚未验证。' },
  validated_acceleration: { en: 'This computer meets the validated acceleration requirements.', zh: '本机满足已验证的加速运行条件。' },
  cpu_available: { en: 'CPU execution is available; processing may take longer.', zh: '可使用 CPU 运行，处理时间可能较长。' },
};

export const genericAssessmentReasonText: Bilingual = { en: 'Compatibility is not confirmed.', zh: '适配信息尚未确认。' };

export function assessmentReasonText(code: string, lang: Lang): string {
  return (entry(assessmentReasonTexts, code) ?? genericAssessmentReasonText)[lang];
}

const assessmentBadges: Table = {
  recommended: { en: 'Recommended', zh: '适合本机' },
  compatible_slow: { en: 'Works, slower', zh: '可用，速度较慢' },
  insufficient: { en: 'Requirements not met', zh: '条件不足' },
};

/** The badge of an assessment status; "unknown" (and anything else) has none. */
export function assessmentBadge(status: string, lang: Lang): string | null {
  return entry(assessmentBadges, status)?.[lang] ?? null;
}

const jobStateLabels: Table = {
  queued: { en: 'Queued', zh: '排队中' },
  downloading: { en: 'Downloading', zh: '下载中' },
  verifying: { en: 'Verifying', zh: '校验中' },
  installing: { en: 'Installing', zh: '安装中' },
  paused: { en: 'Paused', zh: '已暂停' },
  completed: { en: 'Verified', zh: '校验完成' },
  cancelled: { en: 'Cancelled', zh: '已取消' },
  failed: { en: 'Failed', zh: '任务失败' },
};

export function toolJobStateLabel(state: string, lang: Lang): string {
  return entry(jobStateLabels, state)?.[lang] ?? state;
}

const jobActionLabels: Table = {
  pause: { en: 'Pause', zh: '暂停' },
  resume: { en: 'Resume', zh: '继续' },
  cancel: { en: 'Cancel task', zh: '取消任务' },
  retry: { en: 'Retry task', zh: '重试任务' },
};

export function toolJobActionLabel(action: string, lang: Lang): string {
  return entry(jobActionLabels, action)?.[lang] ?? action;
}

/** The panel's own texts. */
export const toolsPanelTexts = {
  subtitle: { en: 'Add capabilities to your workspace', zh: '为你的工作添加更多能力' },
  searchLabel: { en: 'Search resources', zh: '搜索工具资源' },
  searchPlaceholder: { en: 'Search resources…', zh: '搜索工具资源…' },
  categoriesLabel: { en: 'Tool categories', zh: '工具分类' },
  localModels: { en: 'Local models', zh: '本地模型' },
  filterLabel: { en: 'Resource filter', zh: '资源筛选' },
  filterAll: { en: 'All', zh: '全部' },
  filterRecommended: { en: 'Recommended', zh: '推荐' },
  filterInstalled: { en: 'Installed', zh: '已安装' },
  countSuffix: { en: ' resources', zh: ' 项资源' },
  refresh: { en: 'Refresh catalog', zh: '刷新目录' },
  loadFailed: { en: 'Unable to update resources. Check the app connection and try again.', zh: '暂时无法更新工具资源，请检查应用连接后重试。' },
  retry: { en: 'Retry', zh: '重试' },
  loading: { en: 'Loading resources…', zh: '正在读取资源目录…' },
  unavailable: { en: 'Resource catalog unavailable', zh: '资源目录暂不可用' },
  emptyInstalled: { en: 'No models installed through Tools', zh: '暂无通过工具安装的模型' },
  emptyRecommended: { en: 'No confirmed recommendations yet', zh: '暂未确认适合本机的模型' },
  emptyAll: { en: 'No matching resources', zh: '没有匹配的资源' },
  emptyHint: { en: 'View all resources or change your search.', zh: '可以查看全部资源，或调整搜索条件。' },
  footnote: {
    en: 'Downloads continue when you switch pages. Quitting pauses tasks for next time. Video tasks verify models before use; repair and removal wait until the model is no longer in use. After installation, return to chat and send your request again.',
    zh: '切换页面不影响下载；退出应用后任务暂停，下次启动可继续。视频任务会在使用前复核模型；模型使用期间不能修复或卸载。安装完成后，请回到对话重新发送需求。',
  },
  videoUnderstanding: { en: 'Video understanding', zh: '视频画面理解' },
  videoTextRecognition: { en: 'Video text recognition', zh: '视频文字识别' },
  modelSize: { en: 'Model size', zh: '模型大小' },
  files: { en: 'Files', zh: '文件' },
  version: { en: 'Version', zh: '版本' },
  earlierVersion: { en: 'Installed earlier version', zh: '已安装的历史版本' },
  taskLabel: { en: 'Resource task', zh: '资源任务' },
  progressLabel: { en: 'Task progress', zh: '任务进度' },
  stopping: { en: 'Stopping the current operation…', zh: '正在停止当前操作…' },
  needsRepair: { en: 'Files need repair', zh: '文件损坏，需修复' },
  installed: { en: 'Installed', zh: '已安装' },
  verify: { en: 'Verify', zh: '校验' },
  repair: { en: 'Repair', zh: '修复' },
  uninstall: { en: 'Uninstall', zh: '卸载' },
  storedLocally: { en: 'Stored on this computer', zh: '下载后保存在本机' },
  sourcePending: { en: 'Download source pending', zh: '下载来源待开放' },
  download: { en: 'Download model', zh: '下载模型' },
  confirmUninstall: { en: 'Confirm uninstall', zh: '确认卸载' },
  keep: { en: 'Keep', zh: '保留' },
} as const satisfies Record<string, Bilingual>;

/** "Uninstalling frees about <size>. …" in the language. */
export function uninstallQuestion(size: string, lang: Lang): string {
  return lang === 'zh' ? `卸载此模型将释放约 ${size}。以后使用时需要重新下载。` : `Uninstalling frees about ${size}. You will need to download it again to use it.`;
}
