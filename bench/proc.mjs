// Process facts from /proc that the benchmarks share: a process's stat fields and the tree of
// processes below one.
import { readFileSync, readdirSync } from 'node:fs';

export const CLK_TCK = 100;

// The fields of /proc/PID/stat from the state on (the name before them may hold spaces).
export function stat(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return text.slice(text.lastIndexOf(')') + 2).split(' ');
}

function children() {
  const map = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try { const ppid = Number(stat(d)[1]); map.set(ppid, [...(map.get(ppid) ?? []), Number(d)]); } catch { /* gone */ }
  }
  return map;
}

// `pid` and every process below it.
export function tree(pid) {
  const map = children();
  const out = [];
  const walk = (p) => { out.push(p); for (const c of map.get(p) ?? []) walk(c); };
  walk(pid);
  return out;
}
