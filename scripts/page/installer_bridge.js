// Installer bridge between the page and the desktop download commands.
(function () {
})();
