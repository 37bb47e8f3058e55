import { createRouter, createWebHashHistory, type LocationQuery, type RouteRecordRaw } from 'vue-router'

export const routes: RouteRecordRaw[] = [
  { path: '/', redirect: '/Loading' },
  { path: '/Record', name: 'Record', component: () => import('@/views/Record/index.vue') },
  { path: '/Gaming', name: 'Gaming', component: () => import('@/views/Gaming/index.vue') },
  { path: '/Loading', name: 'Loading', component: () => import('@/views/Loading/index.vue') },
  {
    path: '/Settings',
    name: 'Settings',
    redirect: '/Settings/Automation',
    component: () => import('@/views/Settings/index.vue'),
    children: [
      { path: 'General', name: 'General', component: () => import('@/views/Settings/General/index.vue') },
      { path: 'Automation', name: 'Automation', component: () => import('@/views/Settings/Automation/index.vue') },
      { path: 'Tags', name: 'Tags', component: () => import('@/views/Settings/Tags/index.vue') },
      { path: 'About', name: 'About', component: () => import('@/views/Settings/About/index.vue') },
    ],
  },
]

export const router = createRouter({ history: createWebHashHistory(), routes })

/** The record address's "name" as it is; undefined when the address has none. */
export function playerNameOf(query: LocationQuery): string | undefined {
  const name = query.name
  return typeof name === 'string' ? name : undefined
}
