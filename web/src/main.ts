import { createApp, type App as VueApp } from 'vue'
import { createPinia } from 'pinia'
import naive from 'naive-ui'
import '@/styles/fonts.css'
import '@/styles/main.css'
import App from '@/App.vue'
import { installDispatch } from '@/api/shell'
import { router } from '@/router'

function setupShellEvents(): void {
  installDispatch()
}

function setupStore(app: VueApp): void {
  app.use(createPinia())
}

function setupRouter(app: VueApp): void {
  app.use(router)
}

function setupUi(app: VueApp): void {
  app.use(naive)
}

const app = createApp(App)
setupShellEvents()
setupStore(app)
setupRouter(app)
setupUi(app)
app.mount('#app')
