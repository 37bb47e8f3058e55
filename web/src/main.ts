import { createApp, type App as VueApp } from 'vue'
import { createPinia } from 'pinia'
import '@/styles/fonts.css'
import '@/styles/main.css'
import App from '@/App.vue'
import { installDispatch } from '@/api/shell'
import { router } from '@/router'
import { setupPalette } from '@/utils/palette'
import { alignWaitingIcons } from '@/utils/waitingIcons'

function setupShellEvents(): void {
  installDispatch()
}

function setupStore(app: VueApp): void {
  app.use(createPinia())
}

function setupRouter(app: VueApp): void {
  app.use(router)
}

const app = createApp(App)
setupShellEvents()
setupPalette()
alignWaitingIcons()
setupStore(app)
setupRouter(app)
app.mount('#app')
