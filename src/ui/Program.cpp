#include "ui/Program.h"

namespace sonexa::ui {

Program::Program()
    : pages(window, image, binding),
      link(image, pages.selection(), stores),
      editor(binding, image, pages.selection(), link.pipeline()) {
  link.attachMainWindow(&window);
  link.setStatusDialog(&dialog);
  link.setLanguageSource([this] { return window.LanguageFlag() == 1; });

  // Editing and page navigation; a finished download or upload refreshes every page. Page refreshes
  // move controls without sending: they hold the pipeline's send suppression while they run.
  link::WritePipeline& pipeline = link.pipeline();
  pages.hooks.suppressSend = [&pipeline] { return pipeline.SuppressSend(); };
  pages.hooks.setSuppressSend = [&pipeline](bool suppress) { pipeline.SetSuppressSend(suppress); };
  pages.setEditController(&editor);
  pages.install();
  link.controller().hooks.transferComplete = [this] { pages.TransferComplete(); };

  window.firstSyncState = [this] { return link.controller().FirstSyncState(); };
  window.linkOnline = [this] { return link.controller().Online(); };
  window.linkStart = [this] { link.LinkBtnClick(); };
  QObject::connect(&window, &MainWindow::languageChanged, &link, [this] { link.languageChanged(); });
  QObject::connect(&window, &MainWindow::closeRequested, &link, [this] { link.closeRequest(); });
}

}  // namespace sonexa::ui
