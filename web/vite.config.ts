import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// The page is served from the program's own scheme, so every path in the
// build must be relative and nothing may be fetched from elsewhere.
export default defineConfig({
  base: './',
  plugins: [vue()],
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The component library is one large chunk by design; it is read from the executable.
    chunkSizeWarningLimit: 2000,
    rollupOptions: {
      output: {
        manualChunks(id) {
          if (!id.includes('node_modules')) return undefined
          if (/node_modules\/(naive-ui|vueuc|vooks|css-render|@css-render|seemly|treemate|date-fns|evtd|vdirs|lodash-es|async-validator|@juggle|highlight\.js)\//.test(id)) return 'ui'
          if (/node_modules\/(vue|@vue|vue-router|pinia)\//.test(id)) return 'vendor'
          return undefined
        },
      },
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/**/*.test.ts'],
    restoreMocks: true,
    // Route pages are compiled on first use; a busy machine makes that slow.
    testTimeout: 30000,
  },
})
