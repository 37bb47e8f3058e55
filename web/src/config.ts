// Build-time settings of the page; override with VITE_PROJECT_URL and
// VITE_PROJECT_OWNER when building.
export const projectOwner: string = import.meta.env.VITE_PROJECT_OWNER ?? 'kestrune'
export const projectUrl: string = import.meta.env.VITE_PROJECT_URL ?? 'https://github.com/kestrune/kestrune-app'
