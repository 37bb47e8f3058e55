import { createApp, type App as VueApp } from 'vue'
import { createPinia } from 'pinia'
import naive from 'naive-ui'
import '@fontsource/inter/latin-300.css'
import '@fontsource/inter/latin-400.css'
import '@fontsource/inter/latin-500.css'
import '@fontsource/inter/latin-600.css'
import '@fontsource/inter/latin-700.css'
import '@fontsource/oswald/latin-400.css'
import '@fontsource/oswald/latin-500.css'
import '@fontsource/oswald/latin-600.css'
import '@fontsource/oswald/latin-700.css'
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
