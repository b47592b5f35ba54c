// Speech bridge between the page and the desktop speech commands.
(function () {
})();
