-- The template of every configuration project: the settings pages of the terminal's
-- scanning program, their parameters with defaults and help texts, and the choice lists.
--
-- Node tables (one row per page): name, table_nodes (child pages), table_listparams
-- (the page's parameters), description. The row "__OPERATION" of nodes_root describes
-- the pages that every operation type gets.
-- Parameter tables, by position: name, type, source_data, default_value,
-- param_help_text, param_id. The program reads the fourth column as the default value
-- and the sixth as the parameter's identifier, so the order matters.
-- Choice tables: id, name.

BEGIN TRANSACTION;

CREATE TABLE nodes_root(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_root VALUES
('Общие настройки', 'nodes_general', 'listparams_options',
 'Основные параметры программы сбора данных: название точки учёта, операция при запуске, блокировка терминала и вид выгружаемого журнала.'),
('Сканер', 'nodes_scanner', 'listparams_scanner',
 'Режим работы встроенного сканера штрихкодов, распознаваемые символики и разбор штрихкодов весового товара.'),
('Звук и вибрация', '', 'listparams_sound',
 'Сигналы, которыми терминал сообщает исполнителю об успешном сканировании и об ошибке.'),
('Экран', '', 'listparams_screen',
 'Подсветка, размер шрифта и время до затемнения экрана.'),
('Обмен данными', 'nodes_exchange', 'listparams_exchange',
 'Загрузка справочников с компьютера и выгрузка журнала сканирования.'),
('__OPERATION', 'nodes_operation', 'listparams_operation',
 'Тип операции: его название, вид учёта и подсказка для исполнителя. Страницы ниже задают, что терминал спрашивает и проверяет при сканировании в операциях этого типа.');

CREATE TABLE nodes_general(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_general VALUES
('Журнал сканирования', 'nodes_journal', 'listparams_journal',
 'Что терминал записывает в журнал сканирования и сколько записей хранит.'),
('Доступ', '', 'listparams_security',
 'Защита настроек терминала от изменения исполнителями.');

CREATE TABLE nodes_journal(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_journal VALUES
('Очистка журнала', '', 'listparams_journal_cleanup',
 'Когда терминал удаляет записи журнала, уже выгруженные на компьютер.');

CREATE TABLE nodes_scanner(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_scanner VALUES
('Символики штрихкодов', '', 'listparams_symbologies',
 'Типы штрихкодов, которые сканер распознаёт. Лишние символики лучше выключить: сканер читает быстрее и реже ошибается.'),
('Весовой товар', '', 'listparams_weight_barcode',
 'Штрихкоды весов: по префиксу терминал узнаёт весовой товар и берёт из штрихкода код товара и вес.');

CREATE TABLE nodes_exchange(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_exchange VALUES
('Папки на терминале', '', 'listparams_exchange_paths',
 'Папки терминала, в которых программа сбора данных хранит справочники и резервные копии журнала.');

CREATE TABLE nodes_operation(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_operation VALUES
('Ввод количества', '', 'listparams_op_quantity',
 'Как терминал получает количество товара при сканировании.'),
('Подтверждения', '', 'listparams_op_confirm',
 'Какие действия исполнитель подтверждает кнопкой «Да».'),
('Запросы', 'nodes_op_prompts', '',
 'Реквизиты, которые терминал запрашивает перед сканированием товара: документ, адрес хранения, исполнитель.'),
('Контроль плана', '', 'listparams_op_plan',
 'Сверка отсканированного количества с планом документа из справочника «Документы - план».'),
('Поиск товара', '', 'listparams_op_ware',
 'Поведение терминала, когда отсканированного штрихкода нет в справочнике товаров.');

CREATE TABLE nodes_op_prompts(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR);
INSERT INTO nodes_op_prompts VALUES
('Документ', '', 'listparams_op_document',
 'Запрос документа (накладной, заказа) из справочника документов.'),
('Адрес', '', 'listparams_op_address',
 'Запрос адреса хранения (ячейки склада, полки) из справочника адресов.'),
('Исполнитель', '', 'listparams_op_employee',
 'Запрос исполнителя из справочника исполнителей.');

-- Global pages --------------------------------------------------------------------

CREATE TABLE listparams_options(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_options VALUES
('Название точки учёта', 'text', '', 'Склад №1',
 'Название склада или магазина. Терминал показывает его в заголовке главного меню.', 'p_site_name'),
('Операция при запуске', 'combobox', 'combosource_operations', '0',
 'Операция из справочника операций, которую терминал выбирает сразу после запуска. Пустое значение: исполнитель выбирает операцию сам.', 'p_start_operation'),
('Выгружать идентификатор записи журнала', 'combobox', 'choice_yesno', '0',
 '«Да»: каждая строка журнала начинается с номера записи, по которому учётная система отсеивает повторно выгруженные записи.', 'p_upload_journal_id'),
('Блокировка при бездействии, мин', 'integer', '', '10',
 'Через сколько минут без нажатий терминал блокирует экран. 0 — не блокировать.', 'p_idle_lock_minutes'),
('Текст на экране приветствия', 'multiline text', '', 'Добро пожаловать!' || char(10) || 'Отсканируйте бейдж исполнителя.',
 'Текст, который терминал показывает после включения. Можно в несколько строк.', 'p_welcome_text');

CREATE TABLE listparams_journal(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_journal VALUES
('Записывать дату и время сканирования', 'combobox', 'choice_yesno', '1',
 '«Да»: в каждую запись журнала попадает время сканирования по часам терминала.', 'p_journal_time'),
('Формат даты и времени', 'combobox', 'choice_datetime_format', '0',
 'В каком виде время сканирования записывается в журнал.', 'p_journal_datetime_format'),
('Наибольшее число записей', 'integer', '', '50000',
 'Когда журнал заполнен, терминал просит выгрузить его и не даёт сканировать дальше.', 'p_journal_max_records');

CREATE TABLE listparams_journal_cleanup(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_journal_cleanup VALUES
('Очистка после выгрузки', 'combobox', 'choice_journal_cleanup', '1',
 'Что делать с записями журнала после успешной выгрузки на компьютер.', 'p_journal_cleanup_mode'),
('Хранить выгруженные записи, дней', 'integer', '', '3',
 'Сколько дней выгруженные записи остаются в резервной копии на терминале.', 'p_journal_keep_days');

CREATE TABLE listparams_security(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_security VALUES
('Пароль входа в настройки', 'text', '', '',
 'Пароль, который терминал спрашивает перед открытием настроек. Пустое значение: настройки открываются без пароля.', 'p_settings_password'),
('Спрашивать пароль при выходе из программы', 'combobox', 'choice_yesno', '1',
 '«Да»: исполнитель не может закрыть программу сбора данных без пароля настроек.', 'p_exit_password');

CREATE TABLE listparams_scanner(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_scanner VALUES
('Режим сканирования', 'combobox', 'choice_scan_mode', '0',
 'Однократный: одно нажатие кнопки — один штрихкод. Непрерывный: сканер читает, пока кнопка нажата.', 'p_scan_mode'),
('Время работы луча, с', 'integer', '', '3',
 'Сколько секунд сканер ищет штрихкод после нажатия кнопки.', 'p_scan_timeout'),
('Повторное сканирование того же штрихкода', 'combobox', 'choice_yesno', '1',
 '«Нет»: второй подряд такой же штрихкод не записывается.', 'p_scan_same_code');

CREATE TABLE listparams_symbologies(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_symbologies VALUES
('EAN-13 / EAN-8', 'combobox', 'choice_yesno', '1', 'Штрихкоды розничных товаров.', 'p_sym_ean'),
('UPC-A / UPC-E', 'combobox', 'choice_yesno', '1', 'Штрихкоды импортных товаров.', 'p_sym_upc'),
('Code 128', 'combobox', 'choice_yesno', '1', 'Штрихкоды транспортных упаковок, паллет и бейджей.', 'p_sym_code128'),
('Code 39', 'combobox', 'choice_yesno', '0', 'Штрихкоды адресов хранения и старых этикеток.', 'p_sym_code39'),
('DataMatrix', 'combobox', 'choice_yesno', '1', 'Коды маркировки товаров.', 'p_sym_datamatrix'),
('QR Code', 'combobox', 'choice_yesno', '0', 'Двумерные коды документов.', 'p_sym_qr');

CREATE TABLE listparams_weight_barcode(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_weight_barcode VALUES
('Префиксы весового товара', 'text', '', '21,22,23',
 'Первые две цифры штрихкода EAN-13, по которым терминал узнаёт весовой товар; через запятую.', 'p_weight_prefixes'),
('Длина кода товара', 'integer', '', '5',
 'Сколько цифр после префикса составляют код товара; следующие цифры — вес.', 'p_weight_code_length'),
('Единица веса в штрихкоде', 'combobox', 'choice_weight_unit', '0',
 'В каких единицах весы записывают вес в штрихкод.', 'p_weight_unit');

CREATE TABLE listparams_sound(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_sound VALUES
('Сигнал при успешном сканировании', 'combobox', 'choice_beep', '2', 'Громкость сигнала, когда штрихкод принят.', 'p_beep_ok'),
('Сигнал при ошибке', 'combobox', 'choice_beep', '3', 'Громкость сигнала, когда штрихкод отклонён.', 'p_beep_error'),
('Вибрация при ошибке', 'combobox', 'choice_yesno', '1', '«Да»: при ошибке терминал ещё и вибрирует.', 'p_vibrate_error');

CREATE TABLE listparams_screen(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_screen VALUES
('Яркость подсветки', 'combobox', 'choice_backlight', '2', 'Яркость экрана во время работы. Высокая яркость быстрее разряжает батарею.', 'p_backlight'),
('Затемнять экран через, с', 'integer', '', '30', 'Через сколько секунд без нажатий подсветка уменьшается. 0 — не затемнять.', 'p_dim_seconds'),
('Размер шрифта', 'combobox', 'choice_font_size', '1', 'Размер букв в меню и на экранах сканирования.', 'p_font_size');

CREATE TABLE listparams_exchange(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_exchange VALUES
('Загрузка справочников', 'combobox', 'choice_upload_mode', '0',
 'Заменять справочники терминала загруженными целиком или добавлять к ним новые записи.', 'p_upload_mode'),
('Подтверждать очистку журнала на терминале', 'combobox', 'choice_yesno', '1',
 '«Да»: команда очистки журнала с компьютера выполняется только после подтверждения на терминале.', 'p_confirm_journal_clear');

CREATE TABLE listparams_exchange_paths(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_exchange_paths VALUES
('Папка справочников', 'path', '', '\Application\Pelvor\Data',
 'Папка на терминале, в которой хранятся загруженные справочники.', 'p_path_data'),
('Папка резервных копий журнала', 'path', '', '\Application\Pelvor\Backup',
 'Папка на терминале для копий выгруженного журнала.', 'p_path_backup');

-- Pages of every operation type ----------------------------------------------------

CREATE TABLE listparams_operation(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_operation VALUES
('Название типа операции', 'text', '', 'Новый тип операции',
 'Название, под которым тип виден в справочнике операций и на терминале.', 'oper_type'),
('Вид учёта', 'combobox', 'choice_oper_kind', '0',
 'Как учётная система проводит отсканированный товар.', 'oper_kind'),
('Подсказка для исполнителя', 'multiline text', '', '',
 'Текст, который терминал показывает при входе в операцию этого типа.', 'oper_hint'),
('Операция после закрытия документа', 'combobox', 'combosource_operations', '0',
 'Операция, в которую терминал переходит, когда документ закрыт. Пустое значение: возврат в главное меню.', 'oper_next_operation'),
('Код в учётной системе', 'text', '', '',
 'Код вида операции, под которым учётная система принимает журнал.', 'oper_external_code');

CREATE TABLE listparams_op_quantity(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_quantity VALUES
('Способ ввода количества', 'combobox', 'choice_qty_mode', '1', 'Откуда терминал берёт количество отсканированного товара.', 'op_qty_mode'),
('Количество по умолчанию', 'integer', '', '1', 'Количество, которое терминал предлагает перед ручным вводом.', 'op_qty_default'),
('Наибольшее количество за одно сканирование', 'integer', '', '9999', 'Большее количество терминал считает ошибкой ввода.', 'op_qty_max'),
('Дробное количество', 'combobox', 'choice_yesno', '0', '«Да»: можно вводить количество с дробной частью (килограммы, метры).', 'op_qty_fraction');

CREATE TABLE listparams_op_confirm(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_confirm VALUES
('Подтверждать каждое сканирование', 'combobox', 'choice_yesno', '0', '«Да»: запись попадает в журнал только после подтверждения.', 'op_confirm_scan'),
('Подтверждать удаление записи', 'combobox', 'choice_yesno', '1', 'Спрашивать перед удалением отсканированной записи.', 'op_confirm_delete'),
('Подтверждать закрытие документа', 'combobox', 'choice_yesno', '1', 'Спрашивать перед закрытием документа.', 'op_confirm_close');

CREATE TABLE listparams_op_document(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_document VALUES
('Запрос документа', 'combobox', 'choice_prompt_mode', '1', 'Спрашивать ли документ перед сканированием товара.', 'op_doc_prompt'),
('Текст запроса', 'text', '', 'Отсканируйте штрихкод документа', 'Строка, которую терминал показывает при запросе документа.', 'op_doc_prompt_text');

CREATE TABLE listparams_op_address(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_address VALUES
('Запрос адреса', 'combobox', 'choice_prompt_mode', '0', 'Спрашивать ли адрес хранения перед сканированием товара.', 'op_adr_prompt'),
('Текст запроса', 'text', '', 'Отсканируйте адрес ячейки', 'Строка, которую терминал показывает при запросе адреса.', 'op_adr_prompt_text'),
('Адрес для каждого товара', 'combobox', 'choice_yesno', '0', '«Да»: адрес запрашивается заново перед каждым товаром.', 'op_adr_each_ware');

CREATE TABLE listparams_op_employee(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_employee VALUES
('Запрос исполнителя', 'combobox', 'choice_prompt_mode', '2', 'Спрашивать ли исполнителя при входе в операцию.', 'op_emp_prompt'),
('Текст запроса', 'text', '', 'Отсканируйте бейдж исполнителя', 'Строка, которую терминал показывает при запросе исполнителя.', 'op_emp_prompt_text');

CREATE TABLE listparams_op_plan(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_plan VALUES
('Контроль плана', 'combobox', 'choice_plan_mode', '0', 'Как терминал сверяет отсканированное количество с планом документа.', 'op_plan_mode'),
('Допустимое превышение плана, %', 'integer', '', '0', 'На сколько процентов количество может превысить план без предупреждения.', 'op_plan_tolerance'),
('Показывать остаток по плану', 'combobox', 'choice_yesno', '1', '«Да»: после сканирования терминал показывает, сколько осталось до плана.', 'op_plan_show_rest');

CREATE TABLE listparams_op_ware(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR, param_help_text VARCHAR, param_id VARCHAR);
INSERT INTO listparams_op_ware VALUES
('Товар не найден в справочнике', 'combobox', 'choice_unknown_ware', '1', 'Что делать со штрихкодом, которого нет в справочнике товаров.', 'op_unknown_ware'),
('Показывать наименование товара', 'combobox', 'choice_yesno', '1', '«Да»: после сканирования на экране видно наименование товара.', 'op_show_ware_name');

-- Choice lists ---------------------------------------------------------------------

CREATE TABLE choice_yesno(id INTEGER, name VARCHAR(100));
INSERT INTO choice_yesno VALUES (0, 'Нет'), (1, 'Да');

CREATE TABLE choice_datetime_format(id INTEGER, name VARCHAR(100));
INSERT INTO choice_datetime_format VALUES (0, 'ДД.ММ.ГГГГ ЧЧ:ММ:СС'), (1, 'ГГГГ-ММ-ДД ЧЧ:ММ:СС');

CREATE TABLE choice_journal_cleanup(id INTEGER, name VARCHAR(100));
INSERT INTO choice_journal_cleanup VALUES (0, 'Не очищать'), (1, 'Спросить исполнителя'), (2, 'Очищать без вопроса');

CREATE TABLE choice_scan_mode(id INTEGER, name VARCHAR(100));
INSERT INTO choice_scan_mode VALUES (0, 'Однократный'), (1, 'Непрерывный');

CREATE TABLE choice_weight_unit(id INTEGER, name VARCHAR(100));
INSERT INTO choice_weight_unit VALUES (0, 'Граммы'), (1, 'Килограммы, три знака после запятой');

CREATE TABLE choice_beep(id INTEGER, name VARCHAR(100));
INSERT INTO choice_beep VALUES (0, 'Без звука'), (1, 'Тихий'), (2, 'Обычный'), (3, 'Громкий');

CREATE TABLE choice_backlight(id INTEGER, name VARCHAR(100));
INSERT INTO choice_backlight VALUES (0, 'Минимальная'), (1, 'Низкая'), (2, 'Средняя'), (3, 'Максимальная');

CREATE TABLE choice_font_size(id INTEGER, name VARCHAR(100));
INSERT INTO choice_font_size VALUES (0, 'Мелкий'), (1, 'Средний'), (2, 'Крупный');

CREATE TABLE choice_upload_mode(id INTEGER, name VARCHAR(100));
INSERT INTO choice_upload_mode VALUES (0, 'Заменять целиком'), (1, 'Добавлять новые записи');

CREATE TABLE choice_oper_kind(id INTEGER, name VARCHAR(100));
INSERT INTO choice_oper_kind VALUES
(0, 'Приход'), (1, 'Расход'), (2, 'Инвентаризация'), (3, 'Перемещение'), (4, 'Сборка заказа'), (5, 'Возврат поставщику');

CREATE TABLE choice_qty_mode(id INTEGER, name VARCHAR(100));
INSERT INTO choice_qty_mode VALUES
(0, 'Не спрашивать: одно сканирование — одна штука'),
(1, 'Вводить вручную после сканирования'),
(2, 'Брать вес из штрихкода весового товара'),
(3, 'Суммировать повторные сканирования');

CREATE TABLE choice_prompt_mode(id INTEGER, name VARCHAR(100));
INSERT INTO choice_prompt_mode VALUES (0, 'Не спрашивать'), (1, 'Спрашивать, можно пропустить'), (2, 'Спрашивать обязательно');

CREATE TABLE choice_plan_mode(id INTEGER, name VARCHAR(100));
INSERT INTO choice_plan_mode VALUES
(0, 'Без контроля'), (1, 'Предупреждать о превышении плана'), (2, 'Запрещать превышение плана'), (3, 'Запрещать товар не из плана');

CREATE TABLE choice_unknown_ware(id INTEGER, name VARCHAR(100));
INSERT INTO choice_unknown_ware VALUES (0, 'Не принимать'), (1, 'Предупредить и записать'), (2, 'Записать без предупреждения');

-- Operations of the current project; the configurator rebuilds it from the operations file.
CREATE TABLE IF NOT EXISTS combosource_operations(id INTEGER, name VARCHAR(100));
INSERT INTO combosource_operations(id, name) VALUES('0', '');

COMMIT;
