import { describe, expect, it } from 'vitest';
import { entries } from '../../ucs_v8_2_1';
import { ucsCategoryLabel, ucsCategoryLabels, ucsDisplayLabel, ucsSubcategoryLabel, ucsSubcategoryLabels } from './ucsLabels';

const hasChinese = (text: string) => /[\u4e00-\u9fff]/.test(text);

describe('UCS labels', () => {
  it('label every category and every subcategory name of the table, and CALM and WIND', () => {
    const categories = new Set(entries.map((row) => row.category));
    const subcategories = new Set([...entries.map((row) => row.subcategory), 'CALM', 'WIND']);
    expect(Object.keys(ucsCategoryLabels).sort()).toEqual([...categories].sort());
    expect(Object.keys(ucsSubcategoryLabels).sort()).toEqual([...subcategories].sort());
    expect(subcategories.size).toBe(455);
    for (const label of [...Object.values(ucsCategoryLabels), ...Object.values(ucsSubcategoryLabels)]) expect(hasChinese(label)).toBe(true);
  });

  it('give different names different subcategory labels', () => {
    const labels = Object.values(ucsSubcategoryLabels);
    const repeated = labels.filter((label, index) => labels.indexOf(label) !== index);
    expect(repeated).toEqual([]);
  });

  it.each([
    ['DESIGNED', '设计音效'],
    ['DIRT & SAND', '泥土与沙石'],
    ['SWOOSHES', '掠过声'],
    ['ARCHIVED', '归档'],
    ['USER INTERFACE', '用户界面'],
    ['NOT A CATEGORY', 'NOT A CATEGORY'],
    ['constructor', 'constructor'],
  ])('category %s reads %s in Chinese and stays itself in English', (name, chinese) => {
    expect(ucsCategoryLabel(name, 'zh')).toBe(chinese);
    expect(ucsCategoryLabel(name, 'en')).toBe(name);
  });

  it.each([
    ['ARCHIVED', 'ADR', '后期对白'],
    ['ARCHIVED', 'ASSET', '成品素材'],
    ['DESIGNED', 'BRAAM', '低沉号角'],
    ['CROWDS', 'WALLA', '人群杂语'],
    ['ARCHIVED', 'WORK IN PROGRESS', '未完成素材'],
    ['ARCHIVED', 'WTF', '难以归类'],
    ['VEHICLES', 'TRUCK VAN & SUV', '卡车、厢式车与 SUV'],
    ['AIRCRAFT', 'PROP', '螺旋桨'],
    ['FOLEY', 'PROP', '道具'],
    ['WEATHER', 'CALM', '平静'],
    ['WEATHER', 'UNKNOWN', 'UNKNOWN'],
  ])('%s / %s reads %s in Chinese and stays itself in English', (category, name, chinese) => {
    expect(ucsSubcategoryLabel(category, name, 'zh')).toBe(chinese);
    expect(ucsSubcategoryLabel(category, name, 'en')).toBe(name);
  });

  it.each([
    ['UCS · Unclassified', 'zh', 'UCS · 未分类'],
    ['UCS · AI Review', 'zh', 'UCS · AI 审核'],
    ['UCS · Low Confidence', 'zh', 'UCS · 低置信度'],
    ['UCS · High Confidence', 'zh', 'UCS · 高置信度'],
    ['UCS · DOORS', 'zh', 'UCS · 门'],
    ['UCS · AIRCRAFT / PROP', 'zh', 'UCS · 飞行器 / 螺旋桨'],
    ['UCS · FOLEY / PROP', 'zh', 'UCS · 拟音 / 道具'],
    ['UCS · NEW THING / ODD', 'zh', 'UCS · NEW THING / ODD'],
    ['UCS · DOORS / WOOD', 'en', 'UCS · DOORS / WOOD'],
    ['Doors', 'zh', 'Doors'],
    ['UCS DOORS', 'zh', 'UCS DOORS'],
  ] as const)('%s in %s displays as %s', (text, lang, shown) => {
    expect(ucsDisplayLabel(text, lang)).toBe(shown);
  });
});
