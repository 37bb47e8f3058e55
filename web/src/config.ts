// The project's address, from the one file that the program's updater reads as well.
import project from '../../data/project.json'

export const projectOwner: string = project.owner
export const projectUrl: string = `https://${project.host}/${project.owner}/${project.repository}`
export const contactEmail = 'kestrune-desk@users.noreply.github.com'
