// Release notes as HTML: markdown-it's default preset (raw HTML shown as text, no
// linkify, no typographic replacements) with its default link check.
import MarkdownIt from 'markdown-it'

const markdown = new MarkdownIt()

export const NO_NOTES = '暂无更新日志'

export function renderReleaseNotes(notes: string | null | undefined): string {
  return markdown.render(notes ? notes : NO_NOTES)
}
